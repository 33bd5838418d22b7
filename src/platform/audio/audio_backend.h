#pragma once
// What plays sound. The engine talks to one back end through voices (one per source, plus short-lived
// ones for one-shots). The silent back end keeps time only, so a clip "plays" for its length; the
// game's OpenAL back end implements the same interface (a voice is an OpenAL source; a clip's
// samples() fill one buffer per clip).

#include <cstdint>
#include <map>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/engine/math.h"

namespace gw {

using VoiceId = uint32_t;  // 0 is no voice

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
    Vec3 position{0};
    Vec3 velocity{0};
    float gain = 1;   // volume, 0..1 (mute already applied)
    float pitch = 1;  // playback rate, > 0
    bool loop = false;
    float spatialBlend = 0;  // 0 plain stereo (no position), 1 fully positional
    float minDistance = 1;   // full volume within this distance
    float maxDistance = 500;  // attenuation stops here
};

struct ListenerParams {
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
    Vec3 velocity{0};
    float gain = 1;  // master volume
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId v) = 0;
    // The clip a voice plays (nullptr for none); a playing voice stops.
    virtual void setClip(VoiceId v, std::shared_ptr<const AudioClip> clip) = 0;
    virtual void setParams(VoiceId v, const VoiceParams& p) = 0;
    // From `offset` seconds into the clip.
    virtual void play(VoiceId v, float offset = 0) = 0;
    virtual void stop(VoiceId v) = 0;
    virtual void pause(VoiceId v) = 0;
    virtual void resume(VoiceId v) = 0;
    virtual void seek(VoiceId v, float seconds) = 0;
    virtual VoiceState state(VoiceId v) const = 0;
    virtual float playbackTime(VoiceId v) const = 0;  // seconds into the clip
    virtual void setListener(const ListenerParams& p) = 0;
    // Once per frame with the real time that passed.
    virtual void update(float dt) = 0;
};

// Keeps the clock of every voice; nothing is heard.
class SilentAudioBackend final : public AudioBackend {
public:
    VoiceId createVoice() override;
    void destroyVoice(VoiceId v) override;
    void setClip(VoiceId v, std::shared_ptr<const AudioClip> clip) override;
    void setParams(VoiceId v, const VoiceParams& p) override;
    void play(VoiceId v, float offset = 0) override;
    void stop(VoiceId v) override;
    void pause(VoiceId v) override;
    void resume(VoiceId v) override;
    void seek(VoiceId v, float seconds) override;
    VoiceState state(VoiceId v) const override;
    float playbackTime(VoiceId v) const override;
    void setListener(const ListenerParams& p) override { listener_ = p; }
    void update(float dt) override;

    // For tests: what the engine last told the back end.
    const VoiceParams* params(VoiceId v) const;
    const ListenerParams& listener() const { return listener_; }
    int voiceCount() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        VoiceState state = VoiceState::Stopped;
        float time = 0;
        bool justStarted = false;  // started this frame: its first second starts now, not a frame ago
    };
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    ListenerParams listener_;
};

}  // namespace gw
