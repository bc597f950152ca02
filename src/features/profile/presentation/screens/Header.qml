// Header: the profile's first card, dark navy in both themes: the avatar (the
// picture control), the name, the address and the year of joining, under a
// light band that sweeps across it. It fades in while rising 16 px when it is
// created; new values for the same header do not replay that.
//   fullName, email, initials: of the loaded user
//   createdAt: when the account was made (a date; invalid: unknown); the
//              profile holder's user's unless set
//   snackHost: the page's SnackbarHost, for a picture that cannot be used
// The clocks run only while the card can be seen (not covered by another page
// or a dialog, the window not minimised, not scrolled away: `inView`).
import QtQuick
import Veltrin.Theme
import Veltrin.Profile

Item {
    id: header
    property string fullName: ""
    property string email: ""
    property string initials: ""
    property var createdAt
    property Item snackHost: null
    // false while the card is scrolled out of its list's view: no clocks then
    property bool inView: true
    readonly property alias activity: activity
    readonly property alias entryAnimation: entryAnimation
    readonly property alias shimmer: shimmer
    readonly property alias avatar: avatar
    // the entry: 0 → 1 once
    property real entry: 0

    implicitHeight: Math.max(Theme.sizes.avatar, texts.implicitHeight) + 2 * Theme.spacing.xl
    opacity: Math.min(1, Math.max(0, entry))
    transform: Translate { y: (1 - header.entry) * 16 }

    NumberAnimation {
        id: entryAnimation
        target: header
        property: "entry"
        from: 0
        to: 1
        duration: 550
        easing.type: Easing.OutCubic
    }
    Component.onCompleted: {
        if (header.createdAt !== undefined) header._passCreatedAt()
        entryAnimation.start()
    }
    function _passCreatedAt() {
        model.createdAt = header.createdAt instanceof Date ? header.createdAt : new Date(NaN)
    }

    ProfileHeaderModel {
        id: model
        fullName: header.fullName
        account: ProfileServices.account
    }
    onCreatedAtChanged: header._passCreatedAt()
    ViewActivity {
        id: activity
        target: header
    }

    Item {
        id: card
        anchors.fill: parent
        // the glow behind the avatar stays inside the card
        clip: true

        // painted once per size: the band and the glow move over its picture
        // (an item layer here would be put back whole in every frame)
        GradientCard {
            anchors.fill: parent
            radius: Theme.shape.lg
            startColor: Theme.fixed.heroStart
            endColor: Theme.fixed.heroEnd
        }

        AnimatedAvatar {
            id: avatar
            objectName: "headerAvatarButton"
            x: Theme.spacing.xl
            y: Math.round((parent.height - Theme.sizes.avatar) / 2)
            initials: header.initials
            running: activity.active && header.inView
            onPick: model.pick(header.snackHost)
        }

        Column {
            id: texts
            x: Theme.spacing.xl + Theme.sizes.avatar + Theme.spacing.lg
            width: Math.max(0, parent.width - x - Theme.spacing.xl)
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "headerName"
                width: parent.width
                text: model.name
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.fixed.onHero
                font.family: Theme.fonts.bodyLarge.family
                font.pixelSize: Theme.textSizes.xxl
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "headerEmail"
                width: parent.width
                topPadding: Theme.spacing.xs
                text: header.email
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.fixed.onHeroMedium
                font.family: Theme.fonts.bodyLarge.family
                font.pixelSize: Theme.textSizes.md
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "headerMemberSince"
                visible: model.memberSince !== ""
                width: parent.width
                topPadding: Theme.spacing.xsPlus
                text: model.memberSince
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.fixed.onHeroLow
                font.family: Theme.fonts.bodyLarge.family
                font.pixelSize: Theme.textSizes.xs
            }
        }

        HeaderShimmer {
            id: shimmer
            objectName: "headerShimmer"
            anchors.fill: parent
            radius: Theme.shape.lg
            running: activity.active && header.inView
        }
    }
}
