/*
 * Builds the text parts of the progress snapshot from plain numbers; both functions are static and
 * touch no record.
 */
#include "frontend/cloudsave/cloud_save_message.h"

std::string CloudSaveMessage::BuildLevelsInfo(const LevelTable& states, const LevelTable& stars) {
    std::string text;
    text.reserve(kModes * kLevels * 8);
    for (int m = 0; m < kModes; ++m) {
        for (int l = 0; l < kLevels; ++l) {
            text += std::to_string(m);
            text += '.';
            text += std::to_string(l);
            text += '.';
            text += std::to_string(states[m][l]);
            text += '.';
            text += std::to_string(stars[m][l]);
            text += ',';
        }
    }
    return text;
}

std::string CloudSaveMessage::TimeStampText(int hour, int minute, int second, int day, int month, int year) {
    std::string text;
    // Hour 9, minute 5, second 3 start the text with "953".
    for (int v : {hour, minute, second, day, month, year}) text += std::to_string(v);
    return text;
}
