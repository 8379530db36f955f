// A notice: its title, then its paragraphs, scrollable and selectable.
import QtQuick
import QtQuick.Controls.Basic

Rectangle {
    id: root
    width: 540
    height: 550
    color: palette.base

    ScrollView {
        id: scroll
        anchors.fill: parent
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        contentWidth: availableWidth

        Column {
            id: stack
            width: Math.min(scroll.availableWidth, 690)
            padding: 28
            spacing: 13
            readonly property real textWidth: width - 2 * padding

            TextEdit {
                width: stack.textWidth
                text: tallowmere.title
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: palette.text
                font.pixelSize: 24; font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: tallowmere.paragraphs
                delegate: TextEdit {
                    required property var modelData
                    width: stack.textWidth
                    text: modelData.text
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: palette.text
                    topPadding: modelData.heading ? 8 : 0
                    font.pixelSize: modelData.heading ? 16 : 13
                    font.weight: modelData.heading ? Font.DemiBold : Font.Normal
                    Accessible.role: modelData.heading ? Accessible.Heading : Accessible.StaticText
                }
            }
        }
    }
}
