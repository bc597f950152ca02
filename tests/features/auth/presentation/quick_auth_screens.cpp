/*
 * Starts Qt Quick Test for the QML cases, with QuickSetup as setup object.
 */
#include "app/quick_setup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(tst_auth_screens_qml, QuickSetup)
