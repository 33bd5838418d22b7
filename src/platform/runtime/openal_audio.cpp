/*
 * Plays clips through OpenAL: each voice id maps to one source, and the sample buffers are shared
 * between voices that use the same clip. Calls first look the id up, then make this back end's
 * context current, since OpenAL calls act on whichever context is current. Setting a clip or
 * switching between plain and placed sound only marks the voice unbound; the buffer is uploaded
 * and attached when it is next needed. A voice holds its clip strongly and the buffer cache holds
 * it weakly, so update() can free buffers once the last holder lets go.
 */
#include "platform/runtime/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "platform/engine/log.h"

namespace gw {

namespace {

// Shared by the whole process, so several back ends failing in turn still log one warning.
bool g_saidSilent = false;

void saySilent(const std::string& why) {
    if (g_saidSilent) return;
    g_saidSilent = true;
    Log::warning("Audio: " + why + "; the game runs silent.");
}

// Interleaved samples mixed down to `outChannels` (1 or 2) by averaging.
std::vector<std::int16_t> mixDown(const AudioClip& clip, int outChannels) {
    // With four channels of 100, 200, 300, 400 in a frame, stereo gives left (100 + 300) / 2 = 200
    // and right (200 + 400) / 2 = 300, and mono gives 250. The sum is kept in an int because
    // adding 16-bit samples would overflow their own type.
    const int in = clip.channels(), frames = clip.frames();
    const auto& s = clip.samples();
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * outChannels);
    for (int f = 0; f < frames; ++f) {
        for (int o = 0; o < outChannels; ++o) {
            // Stereo out: even input channels to the left, odd ones to the right.
            int sum = 0, n = 0;
            for (int c = 0; c < in; ++c)
                if (outChannels == 1 || c % 2 == o) {
                    sum += s[static_cast<size_t>(f) * in + c];
                    ++n;
                }
            // A side that no input channel feeds becomes silence instead of a division by zero.
            out[static_cast<size_t>(f) * outChannels + o] = static_cast<std::int16_t>(n ? sum / n : 0);
        }
    }
    return out;
}

// Returns 0 on failure, which callers read as "no buffer". `samples` counts values over all
// channels, not frames: 1000 stereo frames are 2000 samples and 4000 bytes.
unsigned upload(const std::int16_t* data, size_t samples, int channels, int rate) {
    ALuint b = 0;
    // Clears an error left by an earlier call, so the check below speaks only for this upload.
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data,
                 static_cast<ALsizei>(samples * sizeof(std::int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    return b;
}

}  // namespace

std::unique_ptr<AudioBackend> makeAudioBackend() {
    if (auto al = OpenAlBackend::create()) return al;
    return std::make_unique<SilentAudioBackend>();
}

// Each failure path undoes by hand what was opened so far. The object is made only once both
// device and context exist, because its destructor closes both.
std::unique_ptr<OpenAlBackend> OpenAlBackend::create() {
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
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<OpenAlBackend> a(new OpenAlBackend());
    a->device_ = device;
    a->context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    a->deviceName_ = name ? name : "";
    // Full volume within the minimum distance, then falling off as 1/distance up to the maximum.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    Log::info("Audio: OpenAL on \"" + a->deviceName_ + "\".");
    return a;
}

// Sources go before buffers because OpenAL refuses to delete a buffer still attached to a source.
// The context is then released before it is destroyed, and the device closes last, since it cannot
// close while it has a context.
OpenAlBackend::~OpenAlBackend() {
    makeCurrent();
    for (auto& [id, v] : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [k, b] : buffers_) {
        if (b.original) alDeleteBuffers(1, &b.original);
        if (b.mono) alDeleteBuffers(1, &b.mono);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlBackend::makeCurrent() const {
    // Several engines (tests) may each hold a back end.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
}

// Null for an id that was never given out or is already destroyed; the callers then do nothing or
// answer with a default. The pointer stays valid while other voices come and go, as std::map does
// not move its nodes.
OpenAlBackend::Voice* OpenAlBackend::find(VoiceId v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}
const OpenAlBackend::Voice* OpenAlBackend::find(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

// Returns 0 when OpenAL has no source left. Ids start at 1, so a caller may keep that 0 and use it
// in later calls, which find no voice.
VoiceId OpenAlBackend::createVoice() {
    makeCurrent();
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning("Audio: no more OpenAL sources; a sound is dropped.");
        return 0;
    }
    const VoiceId id = next_++;
    voices_[id].source = s;
    return id;
}

void OpenAlBackend::destroyVoice(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    makeCurrent();
    alSourceStop(it->second.source);
    // The source is deleted before the entry is erased: the entry's clip reference keeps the
    // attached buffer from being freed by update().
    alDeleteSources(1, &it->second.source);
    voices_.erase(it);
}

// Gives the buffer for a clip in one mode, uploading it on first use and reusing it afterwards. A
// null or empty clip gives 0, which as a source's buffer means "none".
unsigned OpenAlBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
    if (!clip || clip->frames() <= 0) return 0;
    Buffers& b = buffers_[clip.get()];
    if (b.clip.lock() != clip) {
        // A new clip at a recycled address: the old buffers belong to a clip that is gone.
        if (b.original) alDeleteBuffers(1, &b.original);
        if (b.mono) alDeleteBuffers(1, &b.mono);
        b = Buffers{};
        b.clip = clip;
    }
    // A reference into the cache entry, so the upload below is remembered for the next voice with
    // this clip.
    unsigned& slot = mono ? b.mono : b.original;
    if (!slot) {
        const int ch = clip->channels();
        // A clip that is already mono serves both modes from one buffer, kept in `original`;
        // `mono` stays 0 for it.
        if (mono && ch == 1) {
            if (!b.original) b.original = upload(clip->samples().data(), clip->samples().size(), 1, clip->frequency());
            return b.original;
        }
        if (!mono && ch <= 2) {
            slot = upload(clip->samples().data(), clip->samples().size(), ch, clip->frequency());
        } else {
            const auto mixed = mixDown(*clip, mono ? 1 : 2);
            slot = upload(mixed.data(), mixed.size(), mono ? 1 : 2, clip->frequency());
        }
        if (!slot) Log::warning("Audio: clip \"" + clip->name() + "\" could not be given to OpenAL.");
    }
    return slot;
}

// Attaches the buffer that fits the current clip and mode. The source is stopped first because
// OpenAL refuses to change the buffer of a playing or paused one. `bound` is set even if the
// buffer came back as 0, so the attempt waits for a new clip or a mode change.
void OpenAlBackend::bind(Voice& v) {
    if (v.bound) return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(bufferFor(v.clip, v.positional)));
    v.bound = true;
}

void OpenAlBackend::setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    Voice* v = find(id);
    if (!v) return;
    makeCurrent();
    alSourceStop(v->source);
    // Detached before the old clip is let go: if this was its last holder, update() will delete
    // the buffer, which must not be attached then.
    alSourcei(v->source, AL_BUFFER, 0);
    v->clip = std::move(clip);
    v->bound = false;
}

void OpenAlBackend::setParams(VoiceId id, const VoiceParams& p) {
    Voice* v = find(id);
    if (!v) return;
    makeCurrent();
    const ALuint s = v->source;
    const bool positional = p.spatialBlend > 0.0f;
    if (positional != v->positional) {
        // Switching between plain and placed sound changes the buffer (stereo or mono).
        ALint state = 0;
        // State and offset are read before bind(), which stops the source and so loses both. A
        // voice playing 2.5 s into a stereo clip goes on at 2.5 s in the mono mix, which has the
        // same rate and number of frames.
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        ALfloat at = 0;
        alGetSourcef(s, AL_SEC_OFFSET, &at);
        v->positional = positional;
        v->bound = false;
        if (state == AL_PLAYING || state == AL_PAUSED) {
            bind(*v);
            alSourcef(s, AL_SEC_OFFSET, at);
            if (state == AL_PLAYING) alSourcePlay(s);
        }
    }
    alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
    alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 10.0f));  // OpenAL refuses non-positive pitches
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (positional) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        alSource3f(s, AL_VELOCITY, p.velocity.x, p.velocity.y, -p.velocity.z);
        // The gain is ref / (ref + rolloff * (distance - ref)). With a minimum distance of 2 and a
        // listener 8 away, a blend of 1 gives 2 / (2 + 6) = 0.25 and a blend of 0.5 gives 2 / (2 +
        // 3) = 0.4. The floor keeps the reference above zero.
        alSourcef(s, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.01f));
        alSourcef(s, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
        // A partial blend fades with distance only partly.
        alSourcef(s, AL_ROLLOFF_FACTOR, std::clamp(p.spatialBlend, 0.0f, 1.0f));
    } else {
        // Pins the source to the listener with no falloff. Stereo buffers are not placed anyway,
        // but a mono clip would otherwise be panned and faded from its last position.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSource3f(s, AL_VELOCITY, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void OpenAlBackend::play(VoiceId id, float offset) {
    Voice* v = find(id);
    if (!v || !v->clip) return;
    makeCurrent();
    bind(*v);
    // Stopping first makes a paused voice start afresh, where alSourcePlay alone would resume it.
    alSourceStop(v->source);
    alSourcePlay(v->source);
    if (offset > 0) alSourcef(v->source, AL_SEC_OFFSET, std::min(offset, v->clip->length()));
}

void OpenAlBackend::stop(VoiceId id) {
    if (Voice* v = find(id)) {
        makeCurrent();
        alSourceStop(v->source);
    }
}

void OpenAlBackend::pause(VoiceId id) {
    if (Voice* v = find(id)) {
        makeCurrent();
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // Only a playing source is paused, so a stopped voice stays stopped and resume() will not
        // start it.
        if (state == AL_PLAYING) alSourcePause(v->source);
    }
}

void OpenAlBackend::resume(VoiceId id) {
    if (Voice* v = find(id)) {
        makeCurrent();
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // alSourcePlay on a stopped source would start it from the beginning, hence the check for
        // paused.
        if (state == AL_PAUSED) alSourcePlay(v->source);
    }
}

void OpenAlBackend::seek(VoiceId id, float seconds) {
    Voice* v = find(id);
    if (!v || !v->clip) return;
    makeCurrent();
    // An offset needs an attached buffer, so a clip set but not yet played is bound here.
    bind(*v);
    alSourcef(v->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, v->clip->length()));
}

VoiceState OpenAlBackend::state(VoiceId id) const {
    const Voice* v = find(id);
    if (!v) return VoiceState::Stopped;
    makeCurrent();
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return VoiceState::Playing;
    if (state == AL_PAUSED) return VoiceState::Paused;
    // Covers a source that has not been played yet as well as one that ran out or was stopped.
    return VoiceState::Stopped;
}

float OpenAlBackend::playbackTime(VoiceId id) const {
    const Voice* v = find(id);
    if (!v) return 0.0f;
    makeCurrent();
    ALfloat t = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &t);
    return t;
}

void OpenAlBackend::setListener(const ListenerParams& p) {
    makeCurrent();
    // OpenAL takes forward and up as six floats in a row. The engine's forward (0, 0, 1) becomes
    // (0, 0, -1), the direction OpenAL listeners face by default.
    const ALfloat orientation[6] = {p.forward.x, p.forward.y, -p.forward.z, p.up.x, p.up.y, -p.up.z};
    alListener3f(AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alListener3f(AL_VELOCITY, p.velocity.x, p.velocity.y, -p.velocity.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
}

void OpenAlBackend::update(float) {
    // Buffers of clips nothing holds any more go back to OpenAL.
    makeCurrent();
    // An expired clip cannot belong to a voice, since voices hold theirs strongly, so no source
    // still uses these buffers.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        if (it->second.original) alDeleteBuffers(1, &it->second.original);
        if (it->second.mono) alDeleteBuffers(1, &it->second.mono);
        it = buffers_.erase(it);
    }
}

}  // namespace gw
