// Which page of a group's details a group link opens: the ordinary view, or the view without the
// management controls. Tip boxes hand it on unchanged with every group link.
#pragma once

enum LOOK_TYPE : int {
    LOOK_NORMAL = 1,
    LOOK_NO_MANAGE = 2,
};
