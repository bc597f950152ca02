/*
 * Runs the QML tests named tst_splash_screen_qml with QuickSetup as setup object.
 */
#include "app/quick_setup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(tst_splash_screen_qml, QuickSetup)
