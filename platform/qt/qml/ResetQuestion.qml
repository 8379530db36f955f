// The modal reset question, open while the model asks it.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

Dialog {
    id: question
    property var asked: ({})
    readonly property bool asking: asked !== undefined && asked.title !== undefined
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent.width - 40, 380)
    visible: asking
    title: asking ? asked.title : ""
    closePolicy: Popup.CloseOnEscape
    onRejected: tallowmere.press = "cancel"

    contentItem: Text {
        text: question.asking ? question.asked.message : ""
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }
    footer: DialogButtonBox {
        Button {
            text: question.asking ? question.asked.cancel : ""
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            text: question.asking ? question.asked.destructive : ""
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            palette.buttonText: "#b3261e"
            onClicked: tallowmere.press = "destructive"
        }
    }
}
