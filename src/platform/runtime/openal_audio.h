#pragma once
// Sound through OpenAL Soft: WAV clips from content/sounds, sources with position, pitch, gain and
// looping, and one listener. The audio module's backend interface is implemented on top of this.
//
// Positions are in the engine's left-handed world; the one flip to OpenAL's right-handed space
// (z negated) is here. Without a sound device create() returns null and says so once in the log:
// the game then runs silent.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/math.h"

namespace gw {

class OpenAlAudio {
public:
    using ClipId = int;    // 0: none
    using SourceId = int;  // 0: none

    static std::unique_ptr<OpenAlAudio> create();
    ~OpenAlAudio();
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // A WAV file under content/sounds, loaded once per name; 0 (logged) when refused, missing or unreadable.
    ClipId loadClip(const std::string& file);
    // Decoded 16-bit PCM (1 or 2 channels) as a clip; 0 (logged) for bad input.
    ClipId clipFromPcm(const std::int16_t* samples, int frames, int channels, int rate, const std::string& name = "");
    float clipLength(ClipId clip) const;  // seconds, 0 for an unknown clip

    SourceId createSource();
    void destroySource(SourceId source);
    void setClip(SourceId source, ClipId clip);
    void play(SourceId source);
    void pause(SourceId source);
    void stop(SourceId source);
    bool isPlaying(SourceId source) const;
    void setPosition(SourceId source, const Vec3& world);
    void setPitch(SourceId source, float pitch);
    void setGain(SourceId source, float gain);
    void setLooping(SourceId source, bool loop);
    // Spatial sources fade with distance beyond minDistance; others play at the listener.
    void setSpatial(SourceId source, bool spatial, float minDistance = 1.0f, float maxDistance = 500.0f);
    float playbackTime(SourceId source) const;  // seconds into the clip

    void setListener(const Vec3& position, const Quat& rotation);
    void setListenerGain(float gain);
    // Pauses or resumes every playing source at once.
    void setPaused(bool paused);

    int sourceCount() const { return static_cast<int>(sources_.size()); }
    std::string deviceName() const { return deviceName_; }

private:
    OpenAlAudio() = default;
    unsigned source(SourceId id) const;

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string deviceName_;
    std::map<std::string, ClipId> clipsByName_;
    struct Clip {
        unsigned buffer = 0;
        float seconds = 0;
    };
    std::map<ClipId, Clip> clips_;
    std::map<SourceId, unsigned> sources_;
    std::map<SourceId, bool> pausedByUs_;
    ClipId nextClip_ = 1;
    SourceId nextSource_ = 1;
};

}  // namespace gw
