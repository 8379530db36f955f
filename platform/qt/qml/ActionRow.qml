// A row of controls as the model lists them: buttons, flexible spacers and progress
// indicators. Pressing a button writes "action:{index}" to the model.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

RowLayout {
    id: row
    property var controls: []
    property color accent: "#006678"
    property color ink: "#0e2b3a"
    property int buttonHeight: 42

    Repeater {
        model: row.controls
        delegate: Loader {
            required property var modelData
            Layout.fillWidth: modelData.kind === "spacer"
            Layout.preferredHeight: row.buttonHeight
            sourceComponent: modelData.kind === "button" ? buttonComponent
                           : modelData.kind === "progress" ? progressComponent
                           : spacerComponent
            Component {
                id: buttonComponent
                Button {
                    id: button
                    text: modelData.title
                    enabled: modelData.enabled
                    implicitHeight: row.buttonHeight
                    leftPadding: 18
                    rightPadding: 18
                    font.pixelSize: 14
                    font.weight: modelData.prominent ? Font.DemiBold : Font.Normal
                    onClicked: tallowmere.press = "action:" + modelData.index
                    contentItem: Text {
                        text: button.text
                        font: button.font
                        color: modelData.prominent ? "white" : row.ink
                        opacity: button.enabled ? 1 : 0.45
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 10
                        color: modelData.prominent ? row.accent : Qt.rgba(1, 1, 1, 0.9)
                        opacity: button.enabled ? (button.down ? 0.8 : 1) : 0.5
                        border.width: modelData.prominent ? 0 : 1
                        border.color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.15)
                    }
                    Shortcut {
                        sequences: ["Return", "Enter"]
                        enabled: modelData.prominent && button.enabled
                        onActivated: button.clicked()
                    }
                }
            }
            Component {
                id: spacerComponent
                Item { implicitWidth: 0 }
            }
            Component {
                id: progressComponent
                BusyIndicator {
                    running: true
                    implicitWidth: 24
                    implicitHeight: 24
                }
            }
        }
    }
}
