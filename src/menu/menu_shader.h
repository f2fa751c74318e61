// The shader preset that is edited in the menu.
#pragma once

// Makes the edited passes the running preset.
void menu_shader_manager_apply_changes();
