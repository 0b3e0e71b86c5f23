#pragma once
// The program's embedded resources: ":/upd_mini_boot_main.bin" (the update file, zlib-compressed)
// and ":/icon.png" (128x128 window icon). Linking kx40t_resources registers both at static
// initialisation; kx40tInitResources() registers them explicitly for builds that drop unused
// objects. Registering twice is harmless.

void kx40tInitResources();
