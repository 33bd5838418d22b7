#pragma once
// Sound sources on scene objects, the listener, and the engine service that drives the back end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/engine/engine.h"

namespace gw {

class AudioSource : public Behaviour {
public:
    // ---- fields (content names in visit())
    std::string clipName;  // content/sounds file ("horn" or "horn.wav")
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;  // plays whenever the source is enabled
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    bool mute = false;
    bool ignoreListenerPause = false;
    int priority = 128;

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    std::shared_ptr<const AudioClip> clip();  // loads clipName on first use
    void setClip(std::shared_ptr<const AudioClip> c);

    // Starts the clip from its beginning (logged and ignored without a clip).
    void play();
    void playDelayed(float seconds);  // real seconds
    void stop();
    void pause();
    void unPause();
    // Plays a clip over whatever this source plays, with this source's settings; fire and forget.
    void playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1.f);
    // Playing, also while the listener pauses everything.
    bool isPlaying() const;
    bool isPaused() const { return userPaused_; }
    float time() const;  // seconds into the clip
    void setTime(float seconds);

    VoiceId voice() const { return voice_; }
    VoiceParams voiceParams() const;

private:
    friend class AudioSystem;
    VoiceId ensureVoice();
    std::shared_ptr<const AudioClip> clip_;
    bool clipLoaded_ = false;
    VoiceId voice_ = 0;
    bool userPaused_ = false;
    bool pausedByListener_ = false;
    double delayedStart_ = -1;  // unscaled time at which a delayed play starts
};

// Marks where the ears are; the static volume and pause apply to every source.
class AudioListener : public Behaviour {
public:
    void onEnable() override;
    void onDisable() override;
    static float volume();
    static void setVolume(float v);  // clamped to 0..1
    static bool pause();
    static void setPause(bool on);
    static AudioListener* active();  // the latest enabled listener, or nullptr
};

// Owns the back end; added to the engine on first use.
class AudioSystem : public EngineService {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    // The engine's audio system, made (with the factory's back end) when missing.
    static AudioSystem& of(Engine& engine);
    // How new audio systems get their back end (the game sets OpenAL; the default is silent).
    static void setBackendFactory(std::function<std::unique_ptr<AudioBackend>()> f);

    AudioBackend& backend() { return *backend_; }
    void frameEnd() override;
    void componentDestroyed(Component& c) override;
    void quit() override;

    void add(AudioSource* s);
    void remove(AudioSource* s);
    VoiceId playOneShot(std::shared_ptr<const AudioClip> clip, const VoiceParams& p, bool ignoreListenerPause);
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

private:
    struct OneShot {
        VoiceId voice;
        bool ignorePause;
    };
    void applyPause(bool paused);
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<OneShot> oneShots_;
    bool paused_ = false;
};

}  // namespace gw
