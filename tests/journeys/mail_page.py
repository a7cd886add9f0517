"""The camera settings' e-mail alert, set up as a person does: Camera Alert Type Setting from the system
menu, the mail page filled in, the motion's e-mail box checked on the Fire tab, OK."""
from controls import (AUTH_1303, EMAIL_TAB_1095, FIRE_TAB_1241, MOTION_EMAIL_1608, OK_1, PASSWORD_1302, PORT_1300,
                      RECIPIENT_1305, SENDER_1301, SERVER_1299, SETTINGS)
import controls


def type_into(j, dialog, spot, text):
    dialog.click(*spot)
    j.display.key("ctrl+a")
    j.display.type_text(text)


def mail_motion_alerts(j, main, port, user, password, recipient="guard@example.test"):
    """Has the first camera mail its motion alerts to 127.0.0.1:`port`, logging in as `user` (Plain)."""
    j.step("Camera Alert Type Setting from the system menu; the e-mail page filled in")
    menu = j.display.popup(lambda: main.click(*controls.st("system menu 1073")))
    menu.click(*controls.menu_item(menu.size(), "Camera Alert Type Setting"))
    dialog = j.display.window(SETTINGS)
    dialog.click(*EMAIL_TAB_1095)
    type_into(j, dialog, SERVER_1299, "127.0.0.1")
    type_into(j, dialog, PORT_1300, str(port))
    type_into(j, dialog, SENDER_1301, user)
    type_into(j, dialog, PASSWORD_1302, password)
    type_into(j, dialog, RECIPIENT_1305, recipient)
    dialog.click(*AUTH_1303)  # the list opens; its last item is "Plain"
    j.display.key("End")
    j.display.key("Return")

    j.step("the Fire tab: motion fires the e-mail too; OK")
    dialog.click(*FIRE_TAB_1241)
    dialog.click(*MOTION_EMAIL_1608)
    dialog.click(*OK_1)
    j.display.gone(SETTINGS)
