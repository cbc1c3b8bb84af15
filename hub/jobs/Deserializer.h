#pragma once

/** The reader of the data-serialisation unit; it owns no data. This build reads nothing with it. */
class Deserializer
{
public:
    Deserializer() = default;
    virtual ~Deserializer() = default;
};
