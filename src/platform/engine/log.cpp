/*
 * Sends each log line to the registered LogCapture objects and, while the echo is on, to stderr.
 * Captures join a shared list on construction and leave it on destruction; write holds that list's
 * mutex for its whole run. Each capture guards its own lines with a second mutex, which a write
 * takes inside the first.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace gw {
namespace {
std::mutex g_mutex;
std::vector<LogCapture*> g_captures;
std::atomic<bool> g_echo{true};
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // A capture's destructor needs g_mutex too, so it waits here and no pointer in the list can
    // dangle during add.
    for (LogCapture* c : g_captures) c->add(level, text);
    if (g_echo) {
        const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
}

void Log::setEcho(bool on) { g_echo = on; }
bool Log::echo() { return g_echo; }

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

int LogCapture::count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace gw
