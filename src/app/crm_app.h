#pragma once

#include "app/startup.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ProviderContainer;
class QQmlApplicationEngine;

// Registers what the views need from the container and loads the root view into
// `engine`. Returns false when the root could not be created.
bool startCrmApp(ProviderContainer &container, QQmlApplicationEngine &engine);

// The application's start: the window at once (page colour of the theme), the
// start-up collection behind it, started by `collect` once the window is
// loaded (so the window's own question to the keychain, the stored theme,
// goes first); the pages start once the device record and the IP address are
// fixed into `container`, which must not have them yet. Returns the running
// collection (keep it until the end), or nothing when the root could not be
// created.
std::optional<QCoro::Task<void>> startCrmAppBehindWindow(ProviderContainer &container, QQmlApplicationEngine &engine,
                                                         const std::function<QCoro::Task<StartupInfo>()> &collect);
