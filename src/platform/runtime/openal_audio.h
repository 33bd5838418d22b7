#pragma once
// The audio module's back end on OpenAL Soft: a voice is an OpenAL source, a clip's samples fill one
// buffer per clip (a mono mix-down as well for positional voices, since OpenAL only places mono sound).
//
// Positions are in the engine's left-handed world; the one flip to OpenAL's right-handed space
// (z negated) is here. Without a sound device create() returns null and says so once in the log,
// and makeAudioBackend() falls back to the silent back end: the game then runs silent.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace gw {

class OpenAlBackend final : public AudioBackend {
public:
    static std::unique_ptr<OpenAlBackend> create();
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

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
    void setListener(const ListenerParams& p) override;
    void update(float dt) override;

    const std::string& deviceName() const { return deviceName_; }
    int voiceCount() const { return static_cast<int>(voices_.size()); }

private:
    OpenAlBackend() = default;
    struct Buffers {
        std::weak_ptr<const AudioClip> clip;
        unsigned original = 0;  // the clip's channels (more than two mixed down to stereo)
        unsigned mono = 0;      // made on first positional use
    };
    struct Voice {
        unsigned source = 0;
        std::shared_ptr<const AudioClip> clip;
        bool positional = false;
        bool bound = false;  // a buffer is attached for the current clip and mode
    };
    Voice* find(VoiceId v);
    const Voice* find(VoiceId v) const;
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono);
    void bind(Voice& v);
    void makeCurrent() const;

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string deviceName_;
    std::map<const AudioClip*, Buffers> buffers_;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

// OpenAL when a sound device opens, else the silent back end (said once in the log).
std::unique_ptr<AudioBackend> makeAudioBackend();

}  // namespace gw
