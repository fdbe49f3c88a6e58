#include "video_mode.h"

void VideoRefresh() {}
