#pragma once

/** Writes a value into a document field only when it differs, so that an equal value marks nothing modified.
    True when it wrote. */
template <class T>
bool StoreIfChanged(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
