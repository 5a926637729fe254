// An installable seam: one process-wide implementation of Interface, the System one unless a test
// installed another. Each seam is one function-local instance of this, made on first use.
#pragma once

namespace core {

template <class Interface, class System>
class Seam {
 public:
  Interface& get() { return installed_ ? *installed_ : system_; }
  // Installs `replacement` (not owned; nullptr restores the system one); returns the previous one.
  Interface* install(Interface* replacement) {
    Interface* previous = &get();
    installed_ = replacement;
    return previous;
  }

 private:
  System system_;
  Interface* installed_ = nullptr;
};

}  // namespace core
