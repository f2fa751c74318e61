// The snow that falls behind the widgets of the "nuvex" renderer.
#pragma once

struct nuvex_ui;

// Moves the flakes on by one frame and adds them to the frame's quads.
void nuvex_ui_snow(nuvex_ui &ui);
