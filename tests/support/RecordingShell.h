/*
 * Keeps launches in a plain vector in the order they were made and starts nothing, so a test reads
 * Calls directly afterwards.
 */
#pragma once

#include "platform/launch/ShellExecute.h"

#include <vector>

// Takes the place of the desktop once installed and records every launch with its arguments.
class RecordingShell : public platform::ShellLauncher {
public:
    struct Call {
        QString Operation;
        QString File;
        std::optional<QString> Parameters;
        std::optional<QString> Directory;
        int ShowCommand = 0;
        // Compares all five fields, so a missing Parameters or Directory differs from one that is
        // present but empty.
        bool operator==(const Call&) const = default;
    };

    RecordingShell() = default;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    void Execute(const QString& operation, const QString& file,
                 const std::optional<QString>& parameters, const std::optional<QString>& directory,
                 int showCommand) override {
        Calls.push_back({operation, file, parameters, directory, showCommand});
    }

    std::vector<Call> Calls;
};
