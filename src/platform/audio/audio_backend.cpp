/*
 * Keeps a playback clock for each voice without producing sound, so the engine can start, pause
 * and finish clips as if they were heard. Calls look a voice up by id and change its state, and
 * update moves the clocks of playing voices and stops those that reach the end. Commands for an
 * unknown id do nothing, and queries on one return Stopped, 0 or null.
 */
#include "platform/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

namespace gw {

// The pointer refers into the map; std::map keeps it valid while other voices come and go, until
// this one is erased.
SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}
const SilentAudioBackend::Voice* SilentAudioBackend::find(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

VoiceId SilentAudioBackend::createVoice() {
    // Ids count up from 1 and are not handed out again on destruction, so an old id finds nothing
    // instead of a newer voice.
    const VoiceId id = next_++;
    voices_[id] = Voice{};
    return id;
}

void SilentAudioBackend::destroyVoice(VoiceId v) { voices_.erase(v); }

// Even setting the same clip again stops the voice and rewinds it; params are kept.
void SilentAudioBackend::setClip(VoiceId v, std::shared_ptr<const AudioClip> clip) {
    if (Voice* x = find(v)) {
        x->clip = std::move(clip);
        x->state = VoiceState::Stopped;
        x->time = 0;
    }
}

void SilentAudioBackend::setParams(VoiceId v, const VoiceParams& p) {
    if (Voice* x = find(v)) x->params = p;
}

void SilentAudioBackend::play(VoiceId v, float offset) {
    Voice* x = find(v);
    if (!x || !x->clip) return;
    const float len = x->clip->length();
    if (!(len > 0)) {
        x->state = VoiceState::Stopped;
        return;
    }
    // A non-finite offset starts from 0, and others are held within the clip. The position always
    // comes from this argument, so a seek made before play has no effect on it.
    x->time = std::clamp(std::isfinite(offset) ? offset : 0.f, 0.f, len);
    x->state = VoiceState::Playing;
    x->justStarted = true;
}

void SilentAudioBackend::stop(VoiceId v) {
    if (Voice* x = find(v)) {
        x->state = VoiceState::Stopped;
        x->time = 0;
    }
}

void SilentAudioBackend::pause(VoiceId v) {
    if (Voice* x = find(v); x && x->state == VoiceState::Playing) x->state = VoiceState::Paused;
}

void SilentAudioBackend::resume(VoiceId v) {
    if (Voice* x = find(v); x && x->state == VoiceState::Paused) {
        x->state = VoiceState::Playing;
        // As in play, the next update is skipped, so time that passed before the resume is not
        // counted as playback.
        x->justStarted = true;
    }
}

// Moves the clock without changing the state, so a paused voice stays paused at the new place.
void SilentAudioBackend::seek(VoiceId v, float seconds) {
    if (Voice* x = find(v); x && x->clip && std::isfinite(seconds))
        x->time = std::clamp(seconds, 0.f, x->clip->length());
}

VoiceState SilentAudioBackend::state(VoiceId v) const {
    const Voice* x = find(v);
    return x ? x->state : VoiceState::Stopped;
}

float SilentAudioBackend::playbackTime(VoiceId v) const {
    const Voice* x = find(v);
    return x ? x->time : 0.f;
}

const VoiceParams* SilentAudioBackend::params(VoiceId v) const {
    const Voice* x = find(v);
    return x ? &x->params : nullptr;
}

void SilentAudioBackend::update(float dt) {
    if (!(dt > 0)) return;
    for (auto& [id, x] : voices_) {
        if (x.state != VoiceState::Playing) continue;
        // The dt of the first update after a start covers time from before it, so that step is
        // left out and counting begins with the next one.
        if (x.justStarted) {
            x.justStarted = false;
            continue;
        }
        const float len = x.clip ? x.clip->length() : 0.f;
        // Pitch scales the clock: 0.02 seconds at pitch 1.5 advances 0.03. A negative pitch counts
        // as 0 and holds the position.
        x.time += dt * std::max(x.params.pitch, 0.f);
        if (x.time >= len) {
            if (x.params.loop && len > 0) {
                // fmod keeps the overshoot, so loops do not drift: 2.05 in a 2 second clip becomes
                // 0.05, and a step longer than the clip also lands inside it. The len check above
                // avoids a division by zero, which would give NaN.
                x.time = std::fmod(x.time, len);
            } else {
                x.state = VoiceState::Stopped;
                x.time = 0;
            }
        }
    }
}

}  // namespace gw
