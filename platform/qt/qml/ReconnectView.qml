// The reconnect window, in the window's standard colours.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

Rectangle {
    id: root
    width: 510
    height: 288
    color: palette.window

    MouseArea {
        anchors.fill: parent
        enabled: movableByBackground
        onPressed: root.Window.window.startSystemMove()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        spacing: 14
        Item { Layout.fillHeight: true }
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "image://tallowmere/app"
            sourceSize: Qt.size(54, 54)
            Layout.preferredWidth: 54; Layout.preferredHeight: 54
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: tallowmere.title
            color: palette.windowText
            font.pixelSize: 23; font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: 68
            text: tallowmere.body
            color: palette.placeholderText
            font.pixelSize: 14
            lineHeightMode: Text.FixedHeight
            lineHeight: 20
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        ActionRow {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            buttonHeight: 36
            spacing: 10
            controls: tallowmere.actions
            accent: palette.highlight
            ink: palette.buttonText
        }
        Item { Layout.fillHeight: true }
    }

    ResetQuestion { asked: tallowmere.confirmation }
}
