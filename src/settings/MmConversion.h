#pragma once

namespace qv {

class App;

// Print positions are whole millimetres. Settings files of earlier versions held the
// report layouts, roll columns, A4 margins and letterhead space in twips; the start-up
// offers to convert such a file once.

// Whether the file still looks like twips: not marked as converted, and the Or of the
// screen sales layout's first twelve columns above 1000.
bool positionsLookLikeTwips(App& app);
// Divides the 253 position fields by `TwipsPerMm` (each rounded half to even first, the
// quotient truncated), one record at a time, and marks the file as converted so that it
// is never offered again. A record that cannot be stored keeps all its values.
void ConvertTwipsToMillimetres(App& app);
// The start-up's offer (load step 5): when the positions look like twips, the question;
// Yes converts, No tells the positions are unchanged.
void OfferTwipsConversion(App& app);

} // namespace qv
