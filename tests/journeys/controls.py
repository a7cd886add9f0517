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
    "picture 1017": (113, 44, 362, 310),
}


def st(name):
    return centre(ST[name], ST_VIEW)


# The multi view of the 1024 x 768 layouts fills the window from (0, 0).
MULTI_1024 = {
    "exit 1943": (613, 0, 78, 19),
}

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

# "Remote Video Monitoring Setting".
REMOTE_ENABLE_1887 = (38, 56)  # the check box's square
REMOTE_PORT_1883 = centre((110, 110, 80, 22))
REMOTE_OK_1 = centre((162, 548, 76, 24))
