// Open modal layers. Only the innermost layer answers keys, so Escape closes one layer at a time. A
// layer that holds another layer in its markup is never innermost (children register before their
// parents, so order alone cannot tell); among the rest the latest wins.
interface Layer {
  id: symbol;
  element: HTMLElement;
}

const layers: Layer[] = [];

export function pushLayer(element: HTMLElement): symbol {
  const id = Symbol('modal-layer');
  layers.push({ id, element });
  return id;
}

export function removeLayer(id: symbol): void {
  const index = layers.findIndex((layer) => layer.id === id);
  if (index >= 0) layers.splice(index, 1);
}

export function isTopLayer(id: symbol): boolean {
  const innermost = layers.filter(
    (layer) => !layers.some((other) => other !== layer && layer.element.contains(other.element)),
  );
  return innermost[innermost.length - 1]?.id === id;
}

/** Whether a node belongs to an open layer (a nested dialog, or a popover drawn as its own layer). */
export function inAnotherLayer(node: Node): boolean {
  return layers.some((layer) => layer.element.contains(node));
}
