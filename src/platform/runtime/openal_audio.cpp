#include "platform/runtime/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw {

namespace {

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }

bool g_saidSilent = false;

void saySilent(const std::string& why) {
    if (g_saidSilent) return;
    g_saidSilent = true;
    Log::warning("Audio: " + why + "; the game runs silent.");
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::create() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        saySilent("no sound device");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        saySilent("the sound device gave no context");
        return nullptr;
    }
    std::unique_ptr<OpenAlAudio> a(new OpenAlAudio());
    a->device_ = device;
    a->context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    a->deviceName_ = name ? name : "";
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    Log::info("Audio: OpenAL on \"" + a->deviceName_ + "\".");
    return a;
}

OpenAlAudio::~OpenAlAudio() {
    alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
    for (auto& [id, s] : sources_) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    for (auto& [id, c] : clips_) alDeleteBuffers(1, &c.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(dev(device_));
}

OpenAlAudio::ClipId OpenAlAudio::clipFromPcm(const std::int16_t* samples, int frames, int channels, int rate,
                                             const std::string& name) {
    if (!samples || frames <= 0 || (channels != 1 && channels != 2) || rate <= 0) {
        Log::warning("Audio: clip \"" + name + "\" has no usable samples.");
        return 0;
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(frames * channels * 2), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Log::warning("Audio: clip \"" + name + "\" could not be uploaded.");
        return 0;
    }
    const ClipId id = nextClip_++;
    clips_[id] = {buffer, static_cast<float>(frames) / static_cast<float>(rate)};
    return id;
}

OpenAlAudio::ClipId OpenAlAudio::loadClip(const std::string& file) {
    auto it = clipsByName_.find(file);
    if (it != clipsByName_.end()) return it->second;
    clipsByName_[file] = 0;  // a failure is logged once
    const auto path = ResourcePath::sound(file);
    if (path.empty()) return 0;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.string().c_str(), &spec, &data, &length)) {
        Log::warning("Audio: sound \"" + file + "\" could not be read: " + SDL_GetError());
        return 0;
    }
    // Everything becomes 16-bit samples with at most two channels.
    const Uint8 channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    std::vector<Uint8> pcm;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) < 0) {
        SDL_FreeWAV(data);
        Log::warning("Audio: sound \"" + file + "\" has a format that cannot be converted.");
        return 0;
    }
    pcm.resize(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::copy(data, data + length, pcm.begin());
    SDL_FreeWAV(data);
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Log::warning("Audio: sound \"" + file + "\" could not be converted.");
        return 0;
    }
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    const int frames = bytes / (2 * channels);
    const ClipId id = clipFromPcm(reinterpret_cast<const std::int16_t*>(pcm.data()), frames, channels, spec.freq, file);
    clipsByName_[file] = id;
    return id;
}

float OpenAlAudio::clipLength(ClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0f : it->second.seconds;
}

unsigned OpenAlAudio::source(SourceId id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? 0u : it->second;
}

OpenAlAudio::SourceId OpenAlAudio::createSource() {
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning("Audio: no more sound sources.");
        return 0;
    }
    const SourceId id = nextSource_++;
    sources_[id] = s;
    return id;
}

void OpenAlAudio::destroySource(SourceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    sources_.erase(it);
    pausedByUs_.erase(id);
}

void OpenAlAudio::setClip(SourceId id, ClipId clip) {
    const ALuint s = source(id);
    if (!s) return;
    alSourceStop(s);
    auto it = clips_.find(clip);
    alSourcei(s, AL_BUFFER, it == clips_.end() ? 0 : static_cast<ALint>(it->second.buffer));
}

void OpenAlAudio::play(SourceId id) {
    if (const ALuint s = source(id)) alSourcePlay(s);
}
void OpenAlAudio::pause(SourceId id) {
    if (const ALuint s = source(id)) alSourcePause(s);
}
void OpenAlAudio::stop(SourceId id) {
    if (const ALuint s = source(id)) alSourceStop(s);
}

bool OpenAlAudio::isPlaying(SourceId id) const {
    const ALuint s = source(id);
    if (!s) return false;
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::setPosition(SourceId id, const Vec3& p) {
    if (const ALuint s = source(id)) alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
}
void OpenAlAudio::setPitch(SourceId id, float pitch) {
    // OpenAL refuses non-positive pitches.
    if (const ALuint s = source(id)) alSourcef(s, AL_PITCH, std::max(pitch, 0.01f));
}
void OpenAlAudio::setGain(SourceId id, float gain) {
    if (const ALuint s = source(id)) alSourcef(s, AL_GAIN, std::max(gain, 0.0f));
}
void OpenAlAudio::setLooping(SourceId id, bool loop) {
    if (const ALuint s = source(id)) alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::setSpatial(SourceId id, bool spatial, float minDistance, float maxDistance) {
    const ALuint s = source(id);
    if (!s) return;
    alSourcei(s, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    if (!spatial) alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.01f));
    alSourcef(s, AL_MAX_DISTANCE, std::max(maxDistance, minDistance));
    alSourcef(s, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
}

float OpenAlAudio::playbackTime(SourceId id) const {
    const ALuint s = source(id);
    if (!s) return 0.0f;
    ALfloat t = 0;
    alGetSourcef(s, AL_SEC_OFFSET, &t);
    return t;
}

void OpenAlAudio::setListener(const Vec3& p, const Quat& r) {
    const Vec3 f = r * Vec3(0, 0, 1), u = r * Vec3(0, 1, 0);
    const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudio::setListenerGain(float gain) { alListenerf(AL_GAIN, std::max(gain, 0.0f)); }

void OpenAlAudio::setPaused(bool paused) {
    for (auto& [id, s] : sources_) {
        if (paused) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                alSourcePause(s);
                pausedByUs_[id] = true;
            }
        } else if (pausedByUs_[id]) {
            alSourcePlay(s);
            pausedByUs_[id] = false;
        }
    }
}

}  // namespace gw
