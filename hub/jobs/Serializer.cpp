/*
 * Frees the byte buffer with its owner; deleting a null one does nothing.
 */
#include "hub/jobs/Serializer.h"

Serializer::~Serializer()
{
    delete[] m_pData;
}
