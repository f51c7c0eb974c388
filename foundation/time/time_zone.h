#pragma once

// The device's time-zone bias in minutes, daylight or standard bias included as the zone says:
// local time = UTC - bias.
int time_zone_bias();
