#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

namespace guitest {

// One Qt application object for the whole test binary, created when the tests
// start (not while they are only listed), on the offscreen platform unless
// another one is asked for, with a home folder of the binary's own: test
// binaries that run side by side must not see each other's settings.
template <class TApplication> class TQtEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        FHome = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FHome->isValid());
        FPreviousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(FHome->path()));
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
    void TearDown() override {
        FApplication.reset();
        qputenv("HOME", FPreviousHome);
        FHome.reset();
    }

  private:
    std::unique_ptr<QTemporaryDir> FHome;
    QByteArray FPreviousHome;
    std::unique_ptr<TApplication> FApplication;
};

} // namespace guitest
