"""Where the controls that the journeys press sit, in their window's coordinates.

The skinned windows place every control at a fixed rectangle; a rectangle here is the control's
(x, y, width, height) in its view plus the view's place in the main window, with the control's
id in the name. Checked against screenshots of the running program.
"""


def centre(box, origin=(0, 0)):
    x, y, w, h = box
    return origin[0] + x + w // 2, origin[1] + y + h // 2


def inside(box, origin=(0, 0)):
    """A box in window coordinates."""
    return origin[0] + box[0], origin[1] + box[1], box[2], box[3]


# The single view of layout "st" (view number 1, the first layout) sits at (30, 13).
ST_VIEW = (30, 13)
ST = {
    "system menu 1073": (10, 389, 55, 48),
    "minimise 1075": (219, -5, 75, 26),
    "view mode 1078": (294, -5, 75, 26),
    "exit 1074": (369, -5, 77, 26),
    "snapshot 1076": (514, 407, 21, 21),
    "start record 1010": (80, 408, 30, 20),
    "stop record 1016": (170, 408, 30, 20),
    "start monitor 1013": (370, 408, 30, 20),
    "stop monitor 1015": (460, 408, 30, 20),
    "monitor in 10 s 1095": (400, 408, 30, 20),
    "picture 1017": (113, 44, 362, 310),
}


def st(name):
    return centre(ST[name], ST_VIEW)


# Where each layout's view sits in the main window, by view number.
VIEW_ORIGIN = {1: (30, 13), 2: (17, 10), 3: (22, 8), 4: (18, 9), 5: (19, 10), 6: (26, 0), 7: (26, 0), 8: (26, 0),
               9: (0, 0), 10: (0, 0), 11: (0, 0), 12: (26, 0), 13: (0, 0), 14: (30, 13), 15: (30, 13)}
_SINGLE_VIEW_MODE_1078 = {1: (294, -5, 75, 26), 14: (404, 2, 75, 26), 15: (194, -5, 75, 26)}
_SPLIT_VIEW_MODE_1524 = {2: (85, 3, 40, 20), 3: (350, -4, 73, 29), 4: (84, 1, 40, 20), 5: (372, -1, 72, 17)}
_MULTI_VIEW_MODE_1945 = {800: (398, 8, 74, 19), 1024: (538, 0, 74, 19)}


def view_mode_button(view_number):
    """The view-mode button of the view of a layout, in the main window."""
    if view_number in _SINGLE_VIEW_MODE_1078:
        box = _SINGLE_VIEW_MODE_1078[view_number]
    elif view_number in _SPLIT_VIEW_MODE_1524:
        box = _SPLIT_VIEW_MODE_1524[view_number]
    else:
        box = _MULTI_VIEW_MODE_1945[1024 if view_number in (9, 10, 11, 13) else 800]
    return centre(box, VIEW_ORIGIN[view_number])


# The views' system menu, top to bottom (None: a separator). Its items share the height that its
# 1-pixel frame and 22-pixel separators leave, so an item's place follows from the menu's height.
SYSTEM_MENU = ["General Setting", None, "Camera Basic Setting", "Camera Motion Detection Setting",
               "Camera Alert Type Setting", "Camera Alert Fire Setting", "Camera Event Scheduler Setting",
               "Camera Video Setting", None, "Remote Video Monitor Setting", "Data Backup Setting", None,
               "Welcome Wizard", None, "Camera Manager", "File Manager", "Log Browser", "Help", None, "Exit"]


def menu_item(menu_size, text):
    width, height = menu_size
    items = [t for t in SYSTEM_MENU if t]
    item_height = (height - 2 - 22 * (len(SYSTEM_MENU) - len(items))) / len(items)
    top = 1
    for t in SYSTEM_MENU:
        if t == text:
            return width // 2, int(top + item_height / 2)
        top += item_height if t else 22
    raise KeyError(text)


# The multi view of the 1024 x 768 layouts.
MULTI_1024_EXIT_1943 = centre((613, 0, 78, 19), VIEW_ORIGIN[11])

# The view-mode chooser, "Select the view mode": layout button i at (20, 50 + 33 i), 239 x 33,
# top to bottom in this order, with the main window size each one gives.
CHOOSER_LAYOUTS = [
    ("1 Camera [Thin]", 15, (450, 470)),
    ("1 Camera [Standard]", 1, (650, 470)),
    ("1 Camera [Large]", 14, (860, 600)),
    ("1 Camera [800*600]", 12, (800, 600)),
    ("1 Camera [1024*768]", 13, (1024, 748)),
    ("3 Camera [Vertical]", 2, (200, 480)),
    ("3 Camera [Horizontal]", 3, (750, 330)),
    ("4 Camera [Vertical]", 4, (200, 580)),
    ("4 Camera [Horizontal]", 5, (760, 200)),
    ("4 Camera [800*600]", 6, (800, 600)),
    ("4 Camera [1024*768]", 9, (1024, 748)),
    ("9 Camera [800*600]", 7, (800, 600)),
    ("9 Camera [1024*768]", 10, (1024, 748)),
    ("16 Camera [800*600]", 8, (800, 600)),
    ("16 Camera [1024*768]", 11, (1024, 748)),
]


def chooser_button(i):
    return centre((20, 50 + 33 * i, 239, 33))


CHOOSER_CLOSE_2251 = centre((100, 570, 76, 24))

# "Welcome": the first action button, "Add all attached cameras automatically" without cameras.
WELCOME_ADD_ALL_1091 = centre((40, 80, 239, 33))
WELCOME_CLOSE_2 = centre((120, 280, 76, 24))
WELCOME_ADD_CAMERA_2199 = centre((40, 113, 239, 33))  # below "Add all", while no camera exists

# The add-camera wizard "Add the camera": its buttons, and the controls of its step pages at (20, 56).
WIZARD_PAGE = (20, 56)
WIZARD_NEXT_2194 = centre((300, 450, 76, 24))
WIZARD_DEVICE_COMBO_2198 = centre((30, 60, 300, 26), WIZARD_PAGE)  # its text, away from the arrow
WIZARD_PREVIEW_2192 = inside((60, 56, 176, 128), WIZARD_PAGE)
WIZARD_NAME_2191 = centre((30, 98, 380, 26), WIZARD_PAGE)

# "Remote Video Monitoring Setting".
REMOTE_ENABLE_1887 = (38, 56)  # the check box's square
REMOTE_PORT_1883 = centre((110, 110, 80, 22))
REMOTE_AUTHORIZATION = (38, 170)  # the "Enable authorization" box's square
REMOTE_USER = centre((300, 159, 130, 22))
REMOTE_PASSWORD = centre((515, 159, 140, 22))
REMOTE_OK_1 = centre((162, 548, 76, 24))


# The camera settings dialog: its e-mail alert page and the Fire tab; the single view's start-alert button.
SETTINGS = "Quarvel Pendravel 10.1: Camera Settings"
PAGE = (200, 92)  # the tab pages' place in the dialog
MAIL_PAGE = (PAGE[0] + 145, PAGE[1] + 40)  # the alert pages' place in the alert-type tab
EMAIL_TAB_1095 = centre((37, 173, 102, 25), PAGE)
SERVER_1299 = centre((138, 8, 250, 24), MAIL_PAGE)
PORT_1300 = centre((138, 37, 80, 24), MAIL_PAGE)
SENDER_1301 = centre((138, 66, 250, 24), MAIL_PAGE)
PASSWORD_1302 = centre((138, 95, 250, 24), MAIL_PAGE)
AUTH_1303 = centre((138, 124, 120, 24), MAIL_PAGE)
RECIPIENT_1305 = centre((138, 153, 250, 24), MAIL_PAGE)
FIRE_TAB_1241 = centre((462, 56, 80, 34))
MOTION_EMAIL_1608 = (PAGE[0] + 256 + 8, PAGE[1] + 25 + 10)  # the box of the check box
OK_1 = centre((452, 453, 76, 24))
START_ALERT_1012 = centre((225, 408, 30, 20), ST_VIEW)
