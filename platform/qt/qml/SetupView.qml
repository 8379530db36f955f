// The first-run setup window. Every text, button and state comes from the model.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes

Item {
    id: root
    width: 574
    height: 506
    readonly property color ink: Qt.rgba(0.055, 0.17, 0.23, 1)
    readonly property color ocean: Qt.rgba(0.0, 0.4, 0.47, 1)
    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: root.width; y2: root.height
                GradientStop { position: 0; color: Qt.rgba(1.0, 0.99, 0.95, 1) }
                GradientStop { position: 1; color: Qt.rgba(0.94, 0.97, 0.96, 1) }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Repeater {
        model: 10
        delegate: Shape {
            required property int index
            anchors.fill: parent
            ShapePath {
                strokeWidth: 1
                strokeColor: root.faded(root.ocean, 0.12 - 0.01 * index)
                fillColor: "transparent"
                PathAngleArc {
                    centerX: 575; centerY: 10
                    radiusX: (250 + 20 * index) / 2
                    radiusY: (190 + 20 * index) / 2
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: movableByBackground
        onPressed: root.Window.window.startSystemMove()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 44
        anchors.rightMargin: 44
        spacing: 0

        property int step: tallowmere.step
        onStepChanged: if (!tallowmere.reduceMotion) stepAnimation.restart()
        NumberAnimation {
            id: stepAnimation
            target: column; property: "opacity"
            from: 0.35; to: 1; duration: 180; easing.type: Easing.OutQuad
        }

        RowLayout {
            Layout.topMargin: 30
            spacing: 7
            Image {
                source: "image://tallowmere/app"
                sourceSize: Qt.size(36, 36)
                Layout.preferredWidth: 36; Layout.preferredHeight: 36
            }
            Text {
                text: tallowmere.product
                color: root.ink
                font.pixelSize: 15; font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            Text {
                text: tallowmere.header
                color: root.ocean
                font.pixelSize: 12; font.weight: Font.Medium
            }
        }

        Item { Layout.fillHeight: true }

        Text {
            Layout.fillWidth: true
            text: tallowmere.title
            color: root.ink
            font.family: tallowmere.titleFamily
            font.pixelSize: 34
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(34 * 0.68)
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
        }

        Text {
            Layout.topMargin: 5
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 435
            Layout.preferredHeight: 68
            text: tallowmere.body
            color: root.faded(root.ink, 0.8)
            font.pixelSize: 15
            lineHeightMode: Text.FixedHeight
            lineHeight: 22
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        // The ready card.
        Rectangle {
            visible: tallowmere.ready
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.78)
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14
                ColumnLayout {
                    spacing: 4
                    RowLayout {
                        Image {
                            source: "image://tallowmere/symbol/doc.on.doc"
                            sourceSize: Qt.size(18, 18)
                        }
                        Text { text: tallowmere.alwaysCopyLabel; color: root.ink; font.pixelSize: 14; font.weight: Font.Medium }
                        Item { Layout.fillWidth: true }
                        Switch {
                            checked: tallowmere.alwaysCopy
                            palette.highlight: root.ocean
                            onToggled: tallowmere.press = checked ? "copy:true" : "copy:false"
                        }
                    }
                    RowLayout {
                        Image {
                            source: "image://tallowmere/symbol/power"
                            sourceSize: Qt.size(18, 18)
                        }
                        Text { text: tallowmere.loginTitle; color: root.ink; font.pixelSize: 14; font.weight: Font.Medium }
                        Item { Layout.fillWidth: true }
                        Switch {
                            checked: tallowmere.startAtLogin
                            palette.highlight: root.ocean
                            // A change the session refused shows as the standing it kept.
                            onToggled: {
                                tallowmere.press = checked ? "login:true" : "login:false"
                                checked = Qt.binding(() => tallowmere.startAtLogin)
                            }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: root.faded(root.ink, 0.12) }
                Text {
                    Layout.fillWidth: true
                    text: tallowmere.readyNote
                    color: root.ink
                    font.pixelSize: 13
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 19
                    wrapMode: Text.Wrap
                }
                Item { Layout.fillHeight: true }
            }
        }

        // The permission list.
        Rectangle {
            visible: !tallowmere.ready
            Layout.fillWidth: true
            Layout.preferredHeight: list.implicitHeight + 12
            radius: 17
            color: Qt.rgba(1, 1, 1, 0.82)
            border.width: 1
            border.color: root.faded(root.ink, 0.07)
            Column {
                id: list
                anchors.fill: parent
                anchors.margins: 6
                Repeater {
                    model: tallowmere.permissions
                    delegate: Rectangle {
                        required property var modelData
                        width: list.width
                        height: 42
                        radius: 11
                        color: modelData.position === "current" ? root.faded(root.ocean, 0.095) : "transparent"
                        opacity: modelData.position === "after" ? 0.54 : 1
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 12
                            Image {
                                source: "image://tallowmere/symbol/" + modelData.symbol
                                sourceSize: Qt.size(17, 17)
                                Layout.preferredWidth: 24
                                fillMode: Image.Pad
                            }
                            Text {
                                text: modelData.title
                                color: root.ink
                                font.pixelSize: 14
                                font.weight: modelData.position === "current" ? Font.DemiBold : Font.Normal
                            }
                            Item { Layout.fillWidth: true }
                            Text {
                                visible: modelData.status === "skipped" || modelData.status === "absent"
                                         || modelData.status === "text"
                                text: modelData.statusText
                                color: modelData.status === "text" ? root.ocean : root.ink
                                font.pixelSize: modelData.status === "text" ? 12 : 11
                                font.weight: modelData.status === "text" ? Font.Medium : Font.Normal
                            }
                            Image {
                                visible: modelData.status === "allowed"
                                source: "image://tallowmere/symbol/checkmark.circle.fill"
                                sourceSize: Qt.size(17, 17)
                                Accessible.name: modelData.statusText
                            }
                        }
                    }
                }
            }
        }

        // The privacy line.
        RowLayout {
            visible: !tallowmere.ready
            Layout.topMargin: 12
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Image {
                source: "image://tallowmere/symbol/lock"
                sourceSize: Qt.size(12, 12)
            }
            Text {
                text: tallowmere.privacyNote
                color: root.faded(root.ink, 0.8)
                font.pixelSize: 12
            }
            Text {
                text: tallowmere.privacy
                color: root.ocean
                font.pixelSize: 12
                font.underline: true
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tallowmere.press = "privacy"
                }
            }
        }

        Item { Layout.fillHeight: true }

        ActionRow {
            Layout.fillWidth: true
            Layout.bottomMargin: 30
            Layout.preferredHeight: 42
            spacing: 12
            controls: tallowmere.actions
            accent: root.ocean
            ink: root.ink
        }
    }

    ResetQuestion { asked: tallowmere.confirmation }
}
