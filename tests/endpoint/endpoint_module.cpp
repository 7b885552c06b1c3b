// The scripted endpoint as an in-process COM server: the test's Wine prefix
// names this DLL as the server of the device enumerator and of the policy
// configuration, so the program under test reaches the scripted world
// through its ordinary CoCreateInstance.
#include <mmdeviceapi.h>
#include <objbase.h>
#include <windows.h>

#include "mixer/win32/com.h"
#include "mixer/win32/policy_config.h"
#include "tests/endpoint/endpoint_objects.h"

namespace {

using sorami::ComObject;

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  void Make(HRESULT (*make)(REFIID, void**)) { make_ = make; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return make_(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  HRESULT (*make_)(REFIID, void**) = nullptr;
};

}  // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT (*make)(REFIID, void**) = nullptr;
  if (IsEqualCLSID(clsid, __uuidof(MMDeviceEnumerator))) {
    make = endpoint::NewEnumerator;
  } else if (IsEqualCLSID(clsid, sorami::kPolicyConfigClass)) {
    make = endpoint::NewPolicyConfig;
  } else {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  sorami::ComPtr<ClassFactory> factory = sorami::MakeComObject<ClassFactory>();
  factory->Make(make);
  return factory->QueryInterface(iid, out);
}

// Never unloaded: the system's thread runs in it for the process's life.
HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return S_FALSE;
}

}  // extern "C"
