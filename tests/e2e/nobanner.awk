# Leaves out the start-up banner of the console host (the version line, a blank line and three
# lines of notice) at the head of an output. One case keeps it (CASE.banner), so that a new
# version or date rewrites one expected file; an expected file that still holds the banner
# passes too, as the runner leaves it out of both sides.
NR == 1 && /^  TAVRO [^ ]+ \(.+\)$/ { head = 1; next }
head && NR <= 5 && (/^ ?$/ || /^  Copyright \(C\) / || /^  This program comes with no warranty/ ||
                    /^  Licensed under the terms/) { next }
{ head = 0; print }
