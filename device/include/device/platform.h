// Everything the program may call of the phone's platform.
#pragma once

#include <device/base.h>
#include <device/com.h>
#include <device/files.h>
#include <device/modules.h>
#include <device/notify.h>
#include <device/process.h>
#include <device/registry.h>
#include <device/shell.h>
#include <device/sync.h>
#include <device/text.h>
#include <device/time.h>
