// The device layer: presence polling, the device controller, the managers and
// drivers of the protocol families.
