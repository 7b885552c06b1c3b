// ALSA's library, loaded the first time the driver calls into it. The driver
// is the fallback for a desktop without a sound server, so most starts never
// need the library; linked, its load and relocation were a tenth of the start.
// Each function below stands in for ALSA's own and calls it once the library
// is loaded; without the library it fails the way ALSA reports a missing
// device, so the driver's own error paths take over.
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace {

// The handle is made by the first call to reach it and shared by every wrapper below.
// Initialisation of a function-local static runs once even when threads race to it. A failed load
// is kept as well: a null handle stays null until the process ends, so a library installed
// meanwhile is noticed only at the next start. Nothing calls dlclose, which keeps the function
// pointers stored in the wrappers valid.
void* Library() {
  // RTLD_NOW binds the library's functions during the load, so one with unresolved functions fails
  // here as a null handle and not in the middle of a later call. RTLD_LOCAL keeps its names out of
  // the global scope, where they would meet the wrappers of the same names.
  static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  return library;
}

// Function appears only in the return type, so it cannot be deduced and the caller has to name it.
// A null result stands for both a missing library and a library without this one function; the
// wrappers treat the two alike.
template <typename Function>
Function Resolve(const char* name) {
  void* const library = Library();
  // This check must come before dlsym: with glibc a null handle is RTLD_DEFAULT, which searches
  // the whole program. That search could find the wrapper of the same name, which would then call
  // itself without end.
  if (library == nullptr) return nullptr;
  void* const symbol = dlsym(library, name);
  Function function = nullptr;
  // ISO C++ does not promise a cast from an object pointer to a function pointer, so the bytes are
  // copied instead. That is valid only while both have the same size, for example 8 bytes each on
  // a 64-bit system.
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

// Bigger than the real identifier, for the driver's alloca when the library
// is missing (it never gets that far: the mixer does not open then).
constexpr size_t kSelemIdFallbackSize = 256;

}  // namespace

// The parentheses around params and args keep their commas inside one macro argument and also
// serve as the parameter and call lists. For snd_mixer_close, Function becomes int(*)(snd_mixer_t*
// mixer), and #name gives the string to look up. Each wrapper looks its function up once, at its
// first call, and keeps a null result too. The failure value must suit the callers' tests:
// negative where they check for < 0, 0 where a capability is asked for, nullptr for an element.
// Output parameters are left untouched then, so callers set them beforehand, as OpenMixer does
// with raw.
#define SORAMI_ALSA_CALL(result, name, params, args, failure) \
  extern "C" result name params {                             \
    using Function = result(*) params;                        \
    static const Function real = Resolve<Function>(#name);    \
    if (real == nullptr) return failure;                      \
    return real args;                                         \
  }

// Without a return value there is no way to report the absence, so the call does nothing and the
// id keeps whatever its memory held. The caller learns of it from a neighbouring call, such as
// snd_mixer_find_selem giving nullptr.
#define SORAMI_ALSA_CALL_VOID(name, params, args)          \
  extern "C" void name params {                            \
    using Function = void(*) params;                       \
    static const Function real = Resolve<Function>(#name); \
    if (real != nullptr) real args;                        \
  }

// clang-format off
SORAMI_ALSA_CALL(const char*, snd_strerror, (int error), (error), "ALSA's library is not installed")
SORAMI_ALSA_CALL(int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_hctl_open, (snd_hctl_t** hctl, const char* name, int mode), (hctl, name, mode), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_hctl_close, (snd_hctl_t* hctl), (hctl), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_open, (snd_mixer_t** mixer, int mode), (mixer, mode), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_close, (snd_mixer_t* mixer), (mixer), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_attach, (snd_mixer_t* mixer, const char* name), (mixer, name), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_attach_hctl, (snd_mixer_t* mixer, snd_hctl_t* hctl), (mixer, hctl), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_register, (snd_mixer_t* mixer, struct snd_mixer_selem_regopt* options, snd_mixer_class_t** classp), (mixer, options, classp), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_load, (snd_mixer_t* mixer), (mixer), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_handle_events, (snd_mixer_t* mixer), (mixer), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_poll_descriptors_count, (snd_mixer_t* mixer), (mixer), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_poll_descriptors, (snd_mixer_t* mixer, struct pollfd* fds, unsigned int space), (mixer, fds, space), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_poll_descriptors_revents, (snd_mixer_t* mixer, struct pollfd* fds, unsigned int count, unsigned short* revents), (mixer, fds, count, revents), -ENOSYS)
SORAMI_ALSA_CALL(snd_mixer_elem_t*, snd_mixer_find_selem, (snd_mixer_t* mixer, const snd_mixer_selem_id_t* id), (mixer, id), nullptr)
SORAMI_ALSA_CALL(size_t, snd_mixer_selem_id_sizeof, (void), (), kSelemIdFallbackSize)
SORAMI_ALSA_CALL_VOID(snd_mixer_selem_id_set_name, (snd_mixer_selem_id_t* id, const char* name), (id, name))
SORAMI_ALSA_CALL_VOID(snd_mixer_selem_id_set_index, (snd_mixer_selem_id_t* id, unsigned int index), (id, index))
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_playback_channel, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel), (elem, channel), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_playback_volume, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_playback_volume_joined, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_playback_switch, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_playback_volume_range, (snd_mixer_elem_t* elem, long* min, long* max), (elem, min, max), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_playback_volume, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, long* value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_playback_switch, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, int* value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_playback_volume, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, long value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_playback_volume_all, (snd_mixer_elem_t* elem, long value), (elem, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_playback_switch, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, int value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_playback_switch_all, (snd_mixer_elem_t* elem, int value), (elem, value), -ENOSYS)
SORAMI_ALSA_CALL(snd_mixer_elem_t*, snd_mixer_first_elem, (snd_mixer_t* mixer), (mixer), nullptr)
SORAMI_ALSA_CALL(snd_mixer_elem_t*, snd_mixer_elem_next, (snd_mixer_elem_t* elem), (elem), nullptr)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_capture_channel, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel), (elem, channel), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_capture_volume, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_capture_volume_joined, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_has_capture_switch, (snd_mixer_elem_t* elem), (elem), 0)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_capture_volume_range, (snd_mixer_elem_t* elem, long* min, long* max), (elem, min, max), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_capture_volume, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, long* value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_get_capture_switch, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, int* value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_capture_volume, (snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t channel, long value), (elem, channel, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_capture_volume_all, (snd_mixer_elem_t* elem, long value), (elem, value), -ENOSYS)
SORAMI_ALSA_CALL(int, snd_mixer_selem_set_capture_switch_all, (snd_mixer_elem_t* elem, int value), (elem, value), -ENOSYS)
// clang-format on
