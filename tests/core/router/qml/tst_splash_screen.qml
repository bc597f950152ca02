import QtQuick
import QtTest
import Veltrin.Theme
import Veltrin.App

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: splashComponent
        SplashScreen { width: root.width; height: root.height }
    }

TestCase {
    id: testCase
    name: "SplashScreen"
    when: windowShown

    function test_driversAndCurves() {
        const splash = createTemporaryObject(splashComponent, root)
        verify(splash)
        verify(splash.intro.running)
        verify(splash.pulse.running)
        verify(splash.pulse.loops < 0) // forever
        // intro: fade with ease-out, slide with ease-out cubic, both 700 ms
        const fade = splash.intro.animations[0]
        const slide = splash.intro.animations[1]
        compare(fade.duration, 700)
        compare(fade.from, 0)
        compare(fade.to, 1)
        compare(fade.easing.bezierCurve, [0, 0, 0.58, 1, 1, 1])
        compare(slide.duration, 700)
        compare(slide.from, 0.12)
        compare(slide.to, 0)
        compare(slide.easing.bezierCurve, [0.215, 0.61, 0.355, 1, 1, 1])
        // pulse: 0.97 to 1.03 and back, 1600 ms each way, ease-in-out
        const grow = splash.pulse.animations[0]
        const shrink = splash.pulse.animations[1]
        compare([grow.from, grow.to, grow.duration], [0.97, 1.03, 1600])
        compare([shrink.from, shrink.to, shrink.duration], [1.03, 0.97, 1600])
        compare(grow.easing.bezierCurve, [0.42, 0, 0.58, 1, 1, 1])
        compare(shrink.easing.bezierCurve, [0.42, 0, 0.58, 1, 1, 1])
    }

    function test_introEndsInPlaceAndThePulseGoesOn() {
        const splash = createTemporaryObject(splashComponent, root)
        // the column starts faded out and 12 % of its height low
        verify(splash.content.opacity < 0.5)
        tryCompare(splash.intro, "running", false, 2000)
        compare(splash.content.opacity, 1)
        compare(splash.slide, 0)
        const before = splash.logo.scale
        wait(300)
        verify(splash.logo.scale !== before)
        verify(splash.logo.scale >= 0.97 && splash.logo.scale <= 1.03)
        verify(splash.pulse.running)
        // removed mid-animation: nothing waits, nothing breaks
        splash.destroy()
        wait(50)
    }

    function test_logoAndRing() {
        Theme.setMode("dark")
        const splash = createTemporaryObject(splashComponent, root)
        const logo = splash.logo
        compare([logo.width, logo.height], [104, 104])
        const ring = findChild(splash, "splashRing")
        verify(ring)
        compare([ring.width, ring.height, ring.strokeWidth], [26, 26, 2.4])
        verify(Qt.colorEqual(ring.color, "#4F5BD5")) // also in the dark theme
        Theme.setMode("system")
    }
}
}
