; An ordinary game's frame.

.include "snes.inc"
.include "layers.inc"

set_up_scene = set_up_layers
update_scene = scroll_layers
