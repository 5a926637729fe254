// The stream buffer of the message spool: reads and writes one file descriptor, which it owns, and
// keeps the reason of its first failed write or read, so a message that did not reach the file
// whole is known for one and can say why (a full folder, a file-size limit).
#pragma once

#include <array>
#include <streambuf>

namespace smtp {

class SpoolBuffer : public std::streambuf {
 public:
  explicit SpoolBuffer(int fd);
  ~SpoolBuffer() override;
  SpoolBuffer(const SpoolBuffer&) = delete;
  SpoolBuffer& operator=(const SpoolBuffer&) = delete;

  // errno of the first write or read that failed, 0 while none did.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  bool writePending();   // writes what the put area holds; false once anything failed
  bool dropReadAhead();  // puts the file's offset back where reading got to
  void failWith(int error);

  int fd_;
  int error_ = 0;
  std::array<char, 8192> out_{};
  std::array<char, 8192> in_{};
};

}  // namespace smtp
