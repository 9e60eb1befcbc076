#pragma once

#include <QString>
#include <gtest/gtest.h>

// Runs action and checks that it raises Error with exactly this message.
template <typename Error, typename Action> void ExpectError(Action action, const QString& message) {
    try {
        action();
        ADD_FAILURE() << "no error; expected " << message.toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), message);
    }
}
