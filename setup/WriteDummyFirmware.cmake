# One dummy firmware image of an exact size: a line that says what it is, padded with dots. The installer only
# copies images, it never reads them; the size is what a real image of that model weighs.
# Run as: cmake -DOUTPUT=<file> -DSIZE=<bytes> -DMODEL=<text> -P <this file>
set(header "Dummy firmware image of ${MODEL}\n")
string(LENGTH "${header}" header_length)
math(EXPR padding "${SIZE} - ${header_length}")
string(REPEAT "." ${padding} filler)
file(WRITE "${OUTPUT}" "${header}${filler}")
