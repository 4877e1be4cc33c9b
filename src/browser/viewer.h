#pragma once

// Zero-fills the whole text page after a vertical retrace.
void ClearTextPage();
// Shows ChosenFile on the whole screen until the user leaves it with Escape.
void ViewArt();
