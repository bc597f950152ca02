#pragma once

class ProviderContainer;
class QQmlApplicationEngine;

// Registers what the views need from the container and loads the root view into
// `engine`. Returns false when the root could not be created.
bool startCrmApp(ProviderContainer &container, QQmlApplicationEngine &engine);
