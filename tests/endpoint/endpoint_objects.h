// The scripted endpoint's COM objects, made by its class factory.
#pragma once

#include <windows.h>

namespace endpoint {

// A new device enumerator (IMMDeviceEnumerator) over the scripted world.
HRESULT NewEnumerator(REFIID iid, void** out);
// A new policy configuration, whose SetDefaultEndpoint the test reads back.
HRESULT NewPolicyConfig(REFIID iid, void** out);

}  // namespace endpoint
