// Opening the VR test movies and getting their instance.
#pragma once

#include <gtest/gtest.h>

#include "movie_test_support.h"
#include "qtvr/qtvr.h"

namespace qtvr::testing {

struct VrMovie {
  explicit VrMovie(const std::string& name) : movie(qt::testing::openTestMovie(name)) {
    if (movie) QTVRGetQTVRInstance(&instance, QTVRGetQTVRTrack(movie.get(), 1), nullptr);
  }
  std::unique_ptr<qt::Movie> movie;
  QTVRInstance instance = nullptr;
};

}  // namespace qtvr::testing
