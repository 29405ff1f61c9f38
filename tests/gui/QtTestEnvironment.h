#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

namespace guitest {

// One Qt application object for the whole test binary, created when the tests
// start (not while they are only listed), on the offscreen platform unless
// another one is asked for.
template <class TApplication> class TQtEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        static char name[] = "vaultscope-tests";
        static char* argv[] = {name, nullptr};
        FApplication = std::make_unique<TApplication>(argc, argv);
        // Whatever a test leaves in the user's folders (the recent-files list
        // of a window built without its own store) goes to Qt's test folders.
        QStandardPaths::setTestModeEnabled(true);
    }
    void TearDown() override { FApplication.reset(); }

  private:
    std::unique_ptr<TApplication> FApplication;
};

} // namespace guitest
