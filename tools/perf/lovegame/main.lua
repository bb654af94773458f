-- The LÖVE side of the start-up comparison: one line of text and one rectangle with a label,
-- as little as a game window can show.
function love.draw()
  love.graphics.setColor(1, 1, 1)
  love.graphics.print("Hello from LOVE 11", 40, 40)
  love.graphics.setColor(0.2, 0.5, 0.9)
  love.graphics.rectangle("fill", 40, 100, 200, 60)
  love.graphics.setColor(1, 1, 1)
  love.graphics.print("Button", 115, 122)
end
