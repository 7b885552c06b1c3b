// The C++ runtime's failure paths for the Windows program. The program catches
// nothing, so every one of them can only end the process.
//
// How it works: the program is linked with the static C++ library, and the
// linker takes an object from it only for a symbol that nothing else defines.
// The library's own versions of these functions build exception objects and a
// demangled message for a console the widget does not have, and bring the
// exception, string and demangler code along (some 40 objects of the library).
// Defined here, they are defined before the library is searched, and of the
// library only operator delete is linked.
//
// The saving: about 200 KiB, 340 KiB against 135 KiB for the whole program.
//
// What it leans on: which functions the library's headers call on failure. A
// new one, or one moved to another object, brings the library's objects back;
// win32_runtime_test reads the link map and fails for any object of the C++
// library beyond operator delete's.
#include <cstdlib>
#include <new>
#include <string>

namespace {

[[noreturn]] void EndProcess() {
  std::abort();
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  EndProcess();
}

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  EndProcess();
}

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_exception() {
  EndProcess();
}
void __throw_bad_alloc() {
  EndProcess();
}
void __throw_bad_array_new_length() {
  EndProcess();
}
void __throw_bad_cast() {
  EndProcess();
}
void __throw_bad_typeid() {
  EndProcess();
}
void __throw_logic_error(const char*) {
  EndProcess();
}
void __throw_domain_error(const char*) {
  EndProcess();
}
void __throw_invalid_argument(const char*) {
  EndProcess();
}
void __throw_length_error(const char*) {
  EndProcess();
}
void __throw_out_of_range(const char*) {
  EndProcess();
}
void __throw_out_of_range_fmt(const char*, ...) {
  EndProcess();
}
void __throw_runtime_error(const char*) {
  EndProcess();
}
void __throw_range_error(const char*) {
  EndProcess();
}
void __throw_overflow_error(const char*) {
  EndProcess();
}
void __throw_underflow_error(const char*) {
  EndProcess();
}
void __throw_bad_function_call() {
  EndProcess();
}

}  // namespace std
