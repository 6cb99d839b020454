// assetgen --sheet OUT.png COLUMNS LABEL=SHOT.png...: screenshots side by side with their labels,
// in rows of COLUMNS (the painted look's contact sheet, scripts/contact-sheet-painted.sh).
#pragma once

int WriteScreenshotSheet(int argc, char** argv);
