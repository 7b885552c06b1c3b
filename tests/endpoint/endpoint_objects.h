// The scripted endpoint's COM objects, made by its class factory.
#pragma once

// clang-format off
#include <windows.h>
#include <audiopolicy.h>
// clang-format on

#include <string>

namespace endpoint {

// A new device enumerator (IMMDeviceEnumerator) over the scripted world.
HRESULT NewEnumerator(REFIID iid, void** out);
// A new policy configuration, whose SetDefaultEndpoint the test reads back.
HRESULT NewPolicyConfig(REFIID iid, void** out);
// A new control of the session ID (IAudioSessionControl2), as the session
// enumerator and the notification of a new session hand it out.
HRESULT NewSessionControl(const std::wstring& id, IAudioSessionControl** out);

}  // namespace endpoint
