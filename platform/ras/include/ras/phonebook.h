// The scripted phonebook the "rasapi32" library dials from: an ini-style file named by
// $RAS_PHONEBOOK, one section per entry:
//
//   [Office]
//   Password=secret        stored password (absent or empty: none stored)
//   States=0,2,5,14,8192   progress states reported while dialling, one notice each
//   Error=691              reported with the last state instead of connecting
//   Ip=10.1.2.3            the address of the connection's IP projection
//   Active=1               already connected when the library starts
//   StepMs=5               pause between two notices
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ras {

struct PhonebookEntry {
  std::string name;
  std::string password;
  std::vector<std::uint32_t> states;
  std::uint32_t error = 0;
  std::string ip;
  bool active = false;
  int stepMs = 5;
};

std::vector<PhonebookEntry> parsePhonebook(const std::string& text);
// The entries of $RAS_PHONEBOOK; none when it is unset or unreadable.
std::vector<PhonebookEntry> loadPhonebook();

}  // namespace ras
