// COM's ownership rules as objects: one reference held, and the thread's
// apartment entered for as long as it is needed.
#pragma once

#include <objbase.h>

#include <atomic>
#include <memory>
#include <utility>

namespace sorami {

// Owns one reference to a COM interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For out-parameters: drops what is held, then lets the call fill it.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Lets go of the reference without releasing it: the caller owns it now.
  T* Detach() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// One more reference to OBJECT (nullptr: none), held.
template <typename T>
ComPtr<T> AddReference(T* object) {
  ComPtr<T> held;
  if (object) {
    object->AddRef();
    *held.Put() = object;
  }
  return held;
}

// A COM object of the program's own that the system calls from its threads:
// one reference count, which deletes the object when it reaches nothing, and
// the interfaces it answers for, the first standing for IUnknown.
// COM interfaces have no virtual destructor by design; the count deletes
// through this class's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;  // the last holder may be the system's thread
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(First))) {
      *out = static_cast<First*>(this);
    } else {
      static_cast<void>(
          ((IsEqualIID(iid, __uuidof(Rest)) && (*out = static_cast<Rest*>(this))) || ...));
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};
#pragma GCC diagnostic pop

// A new COM object of the program's own, its first reference held.
template <typename T>
ComPtr<T> MakeComObject() {
  ComPtr<T> made;
  *made.Put() = std::make_unique<T>().release();  // COM's count owns it now
  return made;
}

// COM for this (the user-interface) thread, undone only if this call did it.
class ComApartment {
 public:
  ComApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised the same way, still counted. RPC_E_CHANGED_MODE:
    // someone chose another model; COM is usable, but the count is not ours.
    owned_ = SUCCEEDED(hr);
    usable_ = owned_ || hr == RPC_E_CHANGED_MODE;
  }
  ~ComApartment() {
    if (owned_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool usable() const { return usable_; }

 private:
  bool owned_ = false;
  bool usable_ = false;
};

}  // namespace sorami
