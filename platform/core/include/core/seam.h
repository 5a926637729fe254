// An installable seam: one process-wide implementation of Interface, the System one unless a test
// installed another. Each seam is one function-local instance of this, made on first use.
#pragma once

#include <atomic>

namespace core {

template <class Interface, class System>
class Seam {
 public:
  Interface& get() {
    Interface* installed = installed_.load();
    return installed ? *installed : system_;
  }
  // Installs `replacement` (not owned; nullptr restores the system one); returns the previous one.
  Interface* install(Interface* replacement) {
    Interface* previous = installed_.exchange(replacement);
    return previous ? previous : &system_;
  }

 private:
  System system_;
  // Read by other threads too (the audio mixer reads the clock).
  std::atomic<Interface*> installed_{nullptr};
};

}  // namespace core
